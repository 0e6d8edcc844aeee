// Must not build: the store's file backend stays behind PrefsStore.
#include "platform/prefs_sqlite/sqlite_backend.h"
#include "stunt/car.h"
