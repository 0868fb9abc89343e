#pragma once
// Marks a function of the native library as exported by name, whatever the build's default
// symbol visibility; the C headers of the exports include this and nothing else of ours.

#ifndef TESSALY_NATIVE_API
#if defined(__GNUC__)
#define TESSALY_NATIVE_API __attribute__((visibility("default")))
#else
#define TESSALY_NATIVE_API
#endif
#endif
