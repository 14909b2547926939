#pragma once
// Text read from files that need not be UTF-8, written back byte for byte.
// A byte that is no part of valid UTF-8 (a file in another encoding) is kept
// as the code point U+DC00 plus the byte: a lone surrogate that no valid
// UTF-8 gives, so encoding the text again gives the bytes that were read.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 as it stands (a byte-order mark is a character like any other), with
// every byte outside a valid sequence kept.
QString DecodeKeepingBytes(QByteArrayView bytes);

// UTF-8 of `text`, each kept byte written as the byte it stands for.
QByteArray EncodeKeepingBytes(QStringView text);

// Whether text[i] is a kept byte.
bool IsKeptByte(QStringView text, qsizetype i);

// The text as the windows show it: every kept byte as U+FFFD.
QString KeptBytesForDisplay(const QString &text);
