/*
 * Copies text to the clipboard, gives soft haptic feedback and raises `copied`, then lowers it
 * kShownMilliseconds later; setCopied emits copiedChanged only when the flag actually changes.
 */
#include "ui/indicators/CopyViewModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include <chrono>

#include "platform/Dispatch.h"
#include "platform/Haptics.h"

CopyViewModel::CopyViewModel(QObject* parent) : QObject(parent) {}

void CopyViewModel::copy(const QString& text)
{
    // With no clipboard the text is not copied, but the haptic, the flag and copyMade still
    // follow.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    setCopied(true);
    emit copyMade();
    platform::dispatch::after(std::chrono::milliseconds(kShownMilliseconds), this, [this] { setCopied(false); });
}

void CopyViewModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}
