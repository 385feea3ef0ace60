#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

// The program's numbered user messages, cited by number.
namespace Messages {

QString text(int id);

// The message with its %d and %s placeholders filled in order.
QString format(int id, std::initializer_list<QVariant> args);

} // namespace Messages
