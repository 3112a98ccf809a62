// Structures that the platform hands over through lParam may lie at any address: 32-bit Wine's list
// view sends LVN_KEYDOWN's byte-packed record at 2 mod 4. They are read into an aligned copy, and what
// the sender reads back is written out from it.
#pragma once
#include <string.h>

template <typename T>
T ReadHandedOver(const void* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
void WriteHandedOver(void* at, const T& value) {
  memcpy(at, &value, sizeof value);
}
