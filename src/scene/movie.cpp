#include "scene/movie.h"

CMovie::CMovie()
{
}

CMovie::~CMovie()
{
}
