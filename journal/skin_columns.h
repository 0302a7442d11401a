#pragma once
// The columns of a skin file's column specs on a list widget.

#include <vector>

#include "journal/skin_file.h"

class QTreeWidget;

namespace journal {

void InsertSkinColumns(QTreeWidget* list, const std::vector<ColumnSpec>& specs);

}  // namespace journal
