#pragma once
namespace Orvix::Kit::BaseKit {

// Request traces of the kits are logged only at Debug.
enum class LogLevel { Production = 0, Debug = 1 };

}  // namespace Orvix::Kit::BaseKit
