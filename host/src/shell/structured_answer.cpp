/*
 * Picks out long string answers and converts their UTF-8 text to Qt's JSON string value.
 */
#include "structured_answer.h"

#include <QString>

namespace corvanta::shell {

bool answersAsStructure(const Json& value) {
  // The type is tested first because get_ref needs a string.
  return value.is_string() && value.get_ref<const std::string&>().size() >= kStructuredAnswerBytes;
}

QJsonValue toQJsonValue(const Json& value) {
  const auto& text = value.get_ref<const std::string&>();
  return QJsonValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace corvanta::shell
