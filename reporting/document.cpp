#include "reporting/document.h"

namespace rs::reporting {
namespace {

template <class T>
T* inBand(Band& band, std::string_view name);

template <class T>
T* inSection(Section& section, std::string_view name) {
  if (T* e = inBand<T>(section.title, name)) return e;
  for (Group& g : section.groups) {
    if (T* e = inBand<T>(g.header, name)) return e;
    if (T* e = inBand<T>(g.footer, name)) return e;
  }
  if (T* e = inBand<T>(section.detail, name)) return e;
  return inBand<T>(section.summary, name);
}

template <class T>
T* inBand(Band& band, std::string_view name) {
  for (Element& element : band.elements) {
    if (T* e = std::get_if<T>(&element); e && e->name == name) return e;
    if (auto* sub = std::get_if<SubReport>(&element); sub && sub->section)
      if (T* e = inSection<T>(*sub->section, name)) return e;
  }
  return nullptr;
}

}  // namespace

template <class T>
T* findElement(Report& report, std::string_view name) {
  if (T* e = inBand<T>(report.pageHeader, name)) return e;
  if (T* e = inBand<T>(report.pageFooter, name)) return e;
  return inSection<T>(report.main, name);
}

template Label* findElement<Label>(Report&, std::string_view);
template DbText* findElement<DbText>(Report&, std::string_view);
template Sum* findElement<Sum>(Report&, std::string_view);
template SystemVariable* findElement<SystemVariable>(Report&, std::string_view);
template Image* findElement<Image>(Report&, std::string_view);
template Shape* findElement<Shape>(Report&, std::string_view);
template Line* findElement<Line>(Report&, std::string_view);
template SubReport* findElement<SubReport>(Report&, std::string_view);

}  // namespace rs::reporting
