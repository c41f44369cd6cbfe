/*
 * Lowers the global thread pool's limit to two, leaving a smaller one alone.
 */
#include "app/PaintThreads.h"

#include <QThreadPool>

void LimitPaintThreads()
{
    constexpr int PaintThreads = 2;
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->maxThreadCount() > PaintThreads)
        pool->setMaxThreadCount(PaintThreads);
}
