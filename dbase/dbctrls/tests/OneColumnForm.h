#pragma once
// What the data-aware controls' tests place them on: a test form owning a
// table of one text column, its field and a data source over it, in a
// scratch directory.
#include "DataSource.h"
#include "Field.h"
#include "Table.h"
#include "TableCreator.h"
#include "TestFiles.h"
#include "TestForm.h"

#include <cstdint>
#include <string>
#include <vector>

struct TOneColumnForm {
    TempDir dir;
    TTestForm form;
    TTable* table = new TTable(&form);
    TStringField* field = new TStringField(&form);
    TDataSource* source = new TDataSource(&form);

    // Writes the table file with one record for each value and binds the
    // table (exclusive, not open yet), the field and the source to it.
    void MakeTable(const std::string& leaf, const char* column, int width, const std::vector<std::string>& values)
    {
        const std::string path = dir.File(leaf);
        dbase::TableCreator c(path, {{column, 'C', static_cast<std::uint8_t>(width), 0}}, 0x03, {});
        for (const std::string& v : values)
            c.Append({v});
        c.Finish();
        table->SetTableName(path);
        table->SetTableType(ttDBase);
        table->SetExclusive(true);
        field->SetFieldName(column);
        field->SetSize(width);
        field->SetDataSet(table);
        source->SetDataSet(table);
    }
};
