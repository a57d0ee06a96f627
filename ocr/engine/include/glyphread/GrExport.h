// Export and calling-convention macros of the OCR engine library.
#pragma once

#if defined(__GNUC__)
#define GR_API __attribute__((visibility("default")))
#else
#define GR_API
#endif

#ifdef __cplusplus
#define GR_EXTERN_C extern "C"
#define GR_BEGIN_C extern "C" {
#define GR_END_C }
#else
#define GR_EXTERN_C
#define GR_BEGIN_C
#define GR_END_C
#endif
