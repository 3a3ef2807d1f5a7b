/*
 * Lets including files call Other without seeing its body.
 */
#pragma once

int Other();
