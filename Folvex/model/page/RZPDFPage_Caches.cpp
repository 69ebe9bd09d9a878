/*
 * Invalidates the page's caches through counters: marking advances the zoomed generation and asks
 * for a refresh, clearing advances both and withdraws that request.
 */
#include "model/page/RZPDFPage.h"

void RZPDFPage::markCacheToBeCleared()
{
    m_needsCacheRefresh = true;
    ++m_zoomedGeneration;
}

void RZPDFPage::clearPageCache()
{
    ++m_pageCacheGeneration;
    ++m_zoomedGeneration;
    m_needsCacheRefresh = false;
}
