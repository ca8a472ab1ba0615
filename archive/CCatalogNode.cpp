#include "CCatalogNode.h"

CCatalogNode::CCatalogNode() : m_dwSizeLow(0), m_dwSizeHigh(0)
{
}

CCatalogNode::~CCatalogNode()
{
}
