#pragma once
// The data store: database object, cursors, queries, references, arrays, the date type, string keepers
// and every record type of the store.

#include "store/Types.h"
#include "store/Reference.h"
#include "store/Query.h"
#include "store/DateTime.h"
#include "store/Schema.h"
#include "store/Database.h"
#include "store/Cursor.h"
#include "store/Buffer.h"
#include "store/Records.h"
#include "store/PartyRecords.h"
