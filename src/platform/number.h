#pragma once

// Every number of the lesson is stored in single precision and computed in
// extended precision (a 64-bit significand on x86-64), rounded when stored.
using Number = float;
using WideNumber = long double;
