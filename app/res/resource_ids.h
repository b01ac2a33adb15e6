#pragma once
// Resource identifiers shared by the resource script and the window layer.

#define IDI_APP 1

#define IDB_SPLASH 101
#define IDB_BANNER 102
#define IDB_EXPLAIN 103
#define IDB_CANCEL 104
#define IDB_PROCEED 105
#define IDB_BAR 106

#define IDR_HAND 201
