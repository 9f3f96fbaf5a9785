#include "app/session.h"

QString OperatorName;
QString OperatorRight;
