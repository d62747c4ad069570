/*
 * Resource identifiers as plain macros, a form resource compilers can read too.
 */
#pragma once

#define IDI_PROGRAM 1
#define IDR_SAMPLE_SCREEN 101
