/*
 * Declares a one-call Brotli compressor for whole byte arrays.
 */
#pragma once

#include <QByteArray>

namespace corvanta::testing {

QByteArray brotliEncode(const QByteArray& plain);

}  // namespace corvanta::testing
