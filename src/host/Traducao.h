#pragma once
// A text of a handler in the session's language: Portuguese, Spanish or English as the language
// dispatcher says; Portuguese when there is no data module (the plug-in not loaded by a host).
#include <QString>

QString Traduzido(const QString& portugues, const QString& espanhol, const QString& ingles);
