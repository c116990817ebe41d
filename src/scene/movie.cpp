// The movie player (see movie.h).
#include "scene/movie.h"

CMovie::CMovie()
{
}

CMovie::~CMovie()
{
}

bool CMovie::Play(const char* name, bool loop)
{
    return false;
}

bool CMovie::Update(float dt)
{
    return true;
}

void CMovie::Draw()
{
}

void CMovie::Stop()
{
}

void CMovie::OnLostDevice()
{
}

void CMovie::OnResetDevice()
{
}
