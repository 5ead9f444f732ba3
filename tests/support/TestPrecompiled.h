// The headers nearly every test program compiles, precompiled once and reused by each of them:
// GoogleTest, the Boost pointers and functions and the framework headers most tests include. Only
// headers that every test program can reach belong here (the test support links the engine, and
// with it the framework and the bays).
#pragma once

#include <algorithm>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZBuffer.h"
#include "ZElement.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZXMLDocument.h"
#include "ZXMLElement.h"
