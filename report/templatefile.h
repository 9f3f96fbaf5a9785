#pragma once

#include "report/reporttemplate.h"

// The report template as a file: an XML text (described in
// docs/report-template.md). Reading is strict: an element or attribute it does
// not know, a number it cannot read or one beyond what a template may hold
// (reporttemplate.h), or a document type, refuses the whole file with the
// line where it is, so nothing that reads a template can write back less than
// the file held. Writing replaces the file in one step, and never writes what
// reading would refuse.
namespace TemplateFile {

bool read(const QByteArray &xml, Report::Template *t, QString *error);
bool load(const QString &path, Report::Template *t, QString *error);
QByteArray write(const Report::Template &t);
bool save(const QString &path, const Report::Template &t, QString *error);

} // namespace TemplateFile
