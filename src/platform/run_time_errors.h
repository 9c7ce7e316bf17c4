// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The codes that runtimeError reports, named by what they mean here. A code is
// reported by its number alone; below 256 the report also names the step.

// A cursor position out of range, a path command that is no command, path
// drawing outside the graphics mode, an invalid arithmetic operation.
constexpr int kIllegalArgument = 5;
// A number too large, or not finite where its text is asked for.
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;

// Output files.
constexpr int kOtherSystemFailure = 51;  // a failure of the system that has no code of its own
constexpr int kFileNumberNotOpen = 52;
constexpr int kFileNumberOpen = 55;  // openOutput with a file number already open
constexpr int kDeviceError = 57;     // input/output error of the device
constexpr int kDiskFull = 61;
constexpr int kEmptyFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kWriteProtected = 70;
constexpr int kDriveNotReady = 71;  // a missing or disconnected device
constexpr int kMediaError = 72;     // a damaged file system
constexpr int kAccessDenied = 75;
constexpr int kPathNotFound = 76;
