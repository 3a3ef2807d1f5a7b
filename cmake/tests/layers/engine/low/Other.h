/*
 * Declares Other for callers, which need its definition at link time.
 */
#pragma once

int Other();
