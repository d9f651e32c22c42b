#include "structured_answer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <limits>

namespace corvanta::shell {

namespace {

struct TextShape {
  std::size_t bytes = 0;
  std::size_t values = 0;
};

void measure(const Json& value, TextShape& shape) {
  ++shape.values;
  switch (value.type()) {
    case Json::value_t::string:
      shape.bytes += value.get_ref<const std::string&>().size() + 2;
      return;
    case Json::value_t::array:
      shape.bytes += 2;
      for (const Json& element : value) {
        shape.bytes += 1;
        measure(element, shape);
      }
      return;
    case Json::value_t::object:
      shape.bytes += 2;
      for (const auto& [key, element] : value.items()) {
        shape.bytes += key.size() + 4;
        measure(element, shape);
      }
      return;
    default:
      shape.bytes += 4;
      return;
  }
}

}  // namespace

bool answersAsStructure(const Json& value) {
  TextShape shape;
  measure(value, shape);
  return shape.bytes >= kStructuredAnswerBytes &&
         shape.values * kStructuredBytesPerValue <= shape.bytes;
}

QJsonValue toQJsonValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return QJsonValue(QJsonValue::Null);
    case Json::value_t::boolean:
      return QJsonValue(value.get<bool>());
    case Json::value_t::number_integer:
      return QJsonValue(static_cast<qint64>(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return QJsonValue(static_cast<qint64>(number));
      return QJsonValue(static_cast<double>(number));
    }
    case Json::value_t::number_float:
      return QJsonValue(value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return QJsonValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    case Json::value_t::array: {
      QJsonArray array;
      for (const Json& element : value) array.append(toQJsonValue(element));
      return array;
    }
    case Json::value_t::object: {
      QJsonObject object;
      for (const auto& [key, element] : value.items())
        object.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                      toQJsonValue(element));
      return object;
    }
    default:
      return QJsonValue(QJsonValue::Null);
  }
}

}  // namespace corvanta::shell
