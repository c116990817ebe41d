#include "script/condition.h"

#include <cstring>

bool EvaluateCondition(const char* text)
{
    return !text || !*text || std::strcmp(text, "1") == 0;
}
