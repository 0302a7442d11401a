/*
 * Splits text into lines, sorts them into headers, entries and others, and answers lookups by
 * scanning them in order. Each line keeps its raw text beside the parsed name and value; Text
 * joins the raw text alone, so a change to value does not show there. A section is not stored as
 * such: it is the run of lines from its header to the next one.
 */
#include "platform/win/ini_document.h"

#include "platform/win/text_case.h"
#include "platform/win/text_trim.h"

namespace win {

IniLine ParseIniLine(std::string text) {
  IniLine line;
  std::string_view t = Trim(text);
  size_t close = t.find(']');
  if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
    line.kind = IniLine::kSection;
    // In "[ Main ] x" the ']' is at 7, so the six characters from 1 are trimmed to "Main".
    line.name = std::string(Trim(t.substr(1, close - 1)));
  } else if (size_t eq = t.find('='); eq != std::string_view::npos && t.front() != ';') {
    line.kind = IniLine::kEntry;
    line.name = std::string(Trim(t.substr(0, eq)));
    std::string_view v = Trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    line.value = std::string(v);
  }
  // The views above point into text, so it is moved only after name and value have been copied.
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::string_view content) {
  IniDocument doc;
  if (content.find("\r\n") != std::string_view::npos) doc.newline = "\r\n";
  doc.endsWithNewline = content.empty() || content.back() == '\n';
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string text(content.substr(pos, end - pos));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    doc.lines.push_back(ParseIniLine(std::move(text)));
    // After a final LF this equals the size, so no empty extra line is added.
    pos = end + 1;
  }
  return doc;
}

std::string IniDocument::Text() const {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i].text;
    if (i + 1 < lines.size() || endsWithNewline) out += newline;
  }
  return out;
}

size_t IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == IniLine::kSection && EqualNoCase(lines[i].name, section)) return i;
  return npos;
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != IniLine::kSection) ++i;
  return i;
}

const IniLine* IniDocument::FindEntry(std::string_view section, std::string_view key) const {
  size_t header = FindSection(section);
  // npos + 1 wraps to 0, so going on would search the lines before the first header.
  if (header == npos) return nullptr;
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines[i].kind == IniLine::kEntry && EqualNoCase(lines[i].name, key)) return &lines[i];
  return nullptr;
}

}  // namespace win
