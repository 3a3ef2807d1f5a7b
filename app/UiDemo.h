#pragma once
// A screen of sample elements for looking at the renderer in a window (--ui-demo): every image
// kind, the code-made sprites, text, a mask, a faded group and a button.
namespace app {
void BuildUiDemo();
}
