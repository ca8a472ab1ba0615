/*
 * Stores and loads an object through an archive on a real file, returns load failures as numbers,
 * and keeps a capturing logger in the global slot while a CapturedLog lives.
 */
#include "ArchiveTestSupport.h"

#include "CGlobals.h"
#include "CLogger.h"

namespace archtest {

void StoreToFile(const std::string& path, CObject& obj)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    obj.Serialize(ar);
    ar.Close();
}

int LoadFromFile(const std::string& path, CObject& obj)
{
    CFile file(path.c_str(), CFile::modeRead);
    try {
        CArchive ar(&file, CArchive::load);
        obj.Serialize(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return kOtherException;
    }
    return -1;
}

CapturedLog::CapturedLog() : m_pOld(theGlobals.m_pLogger), m_pLogger(new CLogger(this, CLogger::LOG_INFO, 0))
{
    // The sink is this very object, so the logger must not own it.
    m_pLogger->m_bOwnsSink = 0;
    theGlobals.m_pLogger = m_pLogger;
}

CapturedLog::~CapturedLog()
{
    // Restored first, so the global never points at a deleted logger.
    theGlobals.m_pLogger = m_pOld;
    delete m_pLogger;
}

}  // namespace archtest
