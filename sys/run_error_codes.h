// The run-time error numbers, each named as the error screen describes it (errors/error_report.cpp
// holds the texts). A run-time error ends the program with its number as the exit code, and
// ERROR.LOG records it: the numbers are DOS's and never change.
//
// `run_error::FileNotFound` is an int where one is wanted (an exit code, a comparison with the
// pending code); RunError and SetIoError take only a RunErrorCode, so no bare number reaches them.
#pragma once

namespace vz {

namespace run_error {
enum Code : int {
  // DOS errors, from the system calls (DosErrorFromErrno)
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  FileAccessDenied = 5,
  BadFileHandle = 6,
  BadFileAccessCode = 12,
  BadDriveNumber = 15,
  CantRemoveCurrentDir = 16,
  CantRenameAcrossDrives = 17,
  // I/O errors, from the text files' own checks
  DiskReadPastEof = 100,
  DiskWriteError = 101,  // the disk is full
  FileNotAssigned = 102,
  FileNotOpen = 103,
  FileNotOpenForInput = 104,
  FileNotOpenForOutput = 105,
  BadNumericFormat = 106,
  // Critical errors
  DiskIsWriteProtected = 150,  // a read-only file system
  UnknownDisketteUnit = 151,
  DriveNotReady = 152,
  UnknownCommand = 153,
  CrcErrorInData = 154,
  BadDriveRequestStructureLength = 155,
  DiskSeekError = 156,
  UnknownDisketteType = 157,
  SectorNotFound = 158,
  PrinterOutOfPaper = 159,
  DeviceWriteFault = 160,
  DeviceReadFault = 161,
  HardwareFailure = 162,  // also any system error without a DOS number
  // Fatal errors
  DivisionByZero = 200,
  RangeCheck = 201,
  StackOverflow = 202,
  HeapOverflow = 203,  // out of memory
  BadPointerOperation = 204,
  FloatingPointOverflow = 205,
  FloatingPointUnderflow = 206,
  BadFloatingPointOperation = 207,
};
}  // namespace run_error

using RunErrorCode = run_error::Code;

}  // namespace vz
