#include "backend/video/videomanager.h"

namespace video {

CVideoManager::CVideoManager(int workerThreads)
{
}

CVideoManager::~CVideoManager()
{
}

void CVideoManager::Update(float dt)
{
}

} // namespace video
