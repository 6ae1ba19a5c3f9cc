#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "numbers/Records.h"

class CopyViewModel;

// What the Messages tab's rows and the conversation's bubbles read from a message the same way.

// A message's row identity in a list: its sender's name, its time and its text. Every read of a
// website gives its messages new ids, so an id tells nothing about whether a row is still there.
QString messageRowKey(const Message& message);

// The clock time of a message as "HH:mm": for a first-website time text, the time of day written
// in it (so it reads the same in every time zone); for a second-website time, its local time of
// day. None when the message has neither, or its time text does not read as one.
std::optional<QString> messageClockText(const Message& message);

// The moment a message was received, in seconds since 1970: its time text read as written, else
// its second-website time. None when it has neither or the text does not read as a time.
std::optional<double> messageSeconds(const Message& message);

// The chips of a message's export row, in order: every run of three or more digits of the text
// (spaces and dashes left out, so "123-456" is one run), then the text's first link. Nothing is
// left out as a repeat.
QStringList messageExports(const QString& content);

// Whether a tap on a chip opens it as a web page: only an http or https address with a host.
// Any other chip (a code, a number, a link without its scheme, another scheme) is copied.
bool exportOpensAsLink(const QString& chip);

// What a tap on a chip does: opens a web page outside the app, or copies the chip's text with
// the copy toast. Returns whether it opened a page.
bool exportTapped(const QString& chip, CopyViewModel* copyVM);
