// Resource ids shared by the code and the resource scripts.
#pragma once

// Version block text.
#define QX_VERSION_TEXT "1.0.0.0"
#define QX_VERSION_BINARY 1, 0, 0, 0
