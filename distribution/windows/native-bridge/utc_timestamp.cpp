// The timestamp rule and its conversion to microseconds since the Unix epoch.
#include <array>
#include <cstddef>

#include "presentation_contract.h"
#include "text_rules.h"

namespace lumenstack::bridge {
namespace {

// The form allows 20 to 27 bytes; longer texts up to 100 are read only to be refused.
constexpr std::size_t shortestLength = 20;
constexpr std::size_t longestLength = 100;
constexpr std::size_t fractionMark = 19;
constexpr std::size_t fractionStart = 20;
constexpr std::size_t maximumFractionDigits = 6;
constexpr std::array<std::size_t, 14> digitPositions = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};

struct DateTime {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::int64_t second = 0;
  std::int64_t microsecond = 0;
};

// The digits text[first, first + count), already known to be digits.
std::int64_t decimalAt(std::string_view text, std::size_t first, std::size_t count) noexcept {
  std::int64_t value = 0;
  for (std::size_t i = first; i < first + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

constexpr bool isLeapYear(std::int64_t year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr std::int64_t daysInMonth(std::int64_t year, std::int64_t month) noexcept {
  constexpr std::array<std::int64_t, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return days[static_cast<std::size_t>(month - 1)];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, over 400-year eras of 146097 days, with
// the year taken to start in March so that a leap day ends it.
constexpr std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  const std::int64_t marchYear = month <= 2 ? year - 1 : year;
  const std::int64_t era = (marchYear >= 0 ? marchYear : marchYear - 399) / 400;
  const std::int64_t yearOfEra = marchYear - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2000, 3, 1) == 11017);
static_assert(daysFromCivil(1969, 12, 31) == -1);

// Fraction digits from byte 20 up to the closing Z, which must be the last byte; scaled to
// microseconds ("5" => 500000). Lengths are checked before the Z is read.
bool readFraction(std::string_view text, std::int64_t& microsecond) noexcept {
  std::size_t end = fractionStart;
  while (end < text.size() && isAsciiDigit(text[end])) ++end;
  const std::size_t digits = end - fractionStart;
  if (digits == 0 || digits > maximumFractionDigits) return false;
  if (text.size() != end + 1 || text[end] != 'Z') return false;
  microsecond = decimalAt(text, fractionStart, digits);
  for (std::size_t scale = digits; scale < maximumFractionDigits; ++scale) microsecond *= 10;
  return true;
}

// Fills the fields when the text meets the rule. Fixed positions are read only once the length is
// known to be at least 20.
bool readDateTime(std::string_view text, DateTime& out) noexcept {
  if (text.size() < shortestLength || text.size() > longestLength) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  for (const std::size_t position : digitPositions) {
    if (!isAsciiDigit(text[position])) return false;
  }
  DateTime parsed;
  parsed.year = decimalAt(text, 0, 4);
  parsed.month = decimalAt(text, 5, 2);
  parsed.day = decimalAt(text, 8, 2);
  parsed.hour = decimalAt(text, 11, 2);
  parsed.minute = decimalAt(text, 14, 2);
  parsed.second = decimalAt(text, 17, 2);
  if (parsed.year == 0 || parsed.month < 1 || parsed.month > 12) return false;
  if (parsed.day < 1 || parsed.day > daysInMonth(parsed.year, parsed.month)) return false;
  if (parsed.hour > 23 || parsed.minute > 59 || parsed.second > 59) return false;
  if (text[fractionMark] == '.') {
    if (!readFraction(text, parsed.microsecond)) return false;
  } else if (text.size() != shortestLength || text[fractionMark] != 'Z') {
    return false;
  }
  out = parsed;
  return true;
}

}  // namespace

bool isUtcTimestamp(std::string_view text) noexcept {
  DateTime ignored;
  return readDateTime(text, ignored);
}

bool parseUtcTimestamp(std::string_view text, std::int64_t* output) noexcept {
  DateTime t;
  if (output == nullptr || !readDateTime(text, t)) return false;
  const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
  *output = (((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second) * 1000000 + t.microsecond;
  return true;
}

}  // namespace lumenstack::bridge
