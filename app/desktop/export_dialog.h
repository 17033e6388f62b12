// The review's export: a modal dialog asking for the format (tsv, csv, json or html) and the file
// to write, "Out.<format>" unless the user names another.
#pragma once

#include <final/final.h>

#include <optional>
#include <string>

#include "match/pair_export.h"

struct ExportChoice {
  ExportFormat format = ExportFormat::html;
  std::string path;
};

// The user's choice, or nothing when the dialog is cancelled (Esc, Cancel, its close icon).
std::optional<ExportChoice> askExportChoice(finalcut::FWidget* parent);
