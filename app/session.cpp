#include "session.h"

QString OperatorName;
QString OperatorRight;
