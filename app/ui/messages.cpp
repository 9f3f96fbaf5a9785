/*
 * Holds the application title as UTF-8, to be decoded with QString::fromUtf8().
 */
#include "app/ui/messages.h"

const char *const kAppTitle = "朗瑞专业婴幼儿体格生长发育测评软件";
