#include "engine/CalcEngine.h"

Text CalcEngine::PrepareDisplayText() const {
  Text t = displayText;
  // Before the locale has been read there is no separator yet; a NUL in the
  // text would end it for every C-string consumer.
  const char16_t separator = decimalSeparator != 0 ? decimalSeparator : u'.';

  const auto point = t.find(u'.');
  const auto firstE = t.find(u'e');
  if (point != Text::npos)
    t[point] = separator;
  else if (firstE != Text::npos && !inError)
    t.insert(firstE, 1, separator);
  else
    t += separator;

  if (!entering || entryReformatted) {
    // The formatter writes three exponent digits: 1.5e+020 shows as 1.5e+20,
    // 1.5e+300 stays. An exponent cut back by backspace to a single digit
    // (1.5e+0) is left alone rather than mangled.
    auto k = t.find(u"e+0");
    if (k == Text::npos) k = t.find(u"e-0");
    if (k != Text::npos && t.size() >= k + 5) t = t.substr(0, k + 2) + t.substr(t.size() - 2);
  }

  if (!entering)
    while (!t.empty() && t.back() == u'0' && t.find(u'e') == Text::npos) t.pop_back();

  for (auto k = t.find(u'e'); k != Text::npos && k > 0 && t[k - 1] == u'0'; k = t.find(u'e'))
    t.erase(k - 1, 1);
  return t;
}
