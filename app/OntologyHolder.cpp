/*
 * Loads a TGeneOntology once on a worker thread and answers ontology queries from it. StartLoading
 * launches Load, which leaves either FOntology or FError behind, sets FDone and wakes the waiters;
 * Loaded() follows through the event loop. The queries go through Wait, which starts the load if
 * nobody has, so an early query blocks until the load ends.
 */
#include "app/OntologyHolder.h"

#include "data/GeneOntology.h"

#include <QMetaObject>

#include <exception>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

TOntologyHolder::TOntologyHolder(const TDataSets& records, std::span<const std::uint8_t> archive,
                                 QObject* parent)
    : QObject(parent), FRecords(records), FArchive(archive)
{
}

TOntologyHolder::~TOntologyHolder()
{
    // Destroying a joinable std::thread ends the program, and the worker uses this object's
    // members, so a running load is waited for.
    if (FWorker.joinable())
        FWorker.join();
}

void TOntologyHolder::StartLoading()
{
    const std::lock_guard lock(FMutex);
    if (FStarted)
        return;
    FStarted = true;
    FWorker = std::thread([this] {
        Load();
        // Told on the holder's own thread; a holder gone by then hears nothing.
        QMetaObject::invokeMethod(
            this, [this] { emit Loaded(); }, Qt::QueuedConnection);
    });
}

void TOntologyHolder::Load()
{
    try {
        if (FArchive.empty())
            FError = "the program was built without it";
        else
            FOntology = std::make_unique<TGeneOntology>(FArchive, FRecords);
    } catch (const std::bad_alloc&) {
        FError = "not enough memory to read it";
    } catch (const std::exception& error) {
        FError = error.what();
    }
    // The load's tables and its threads' arenas are freed by now; give their pages back.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    {
        // FDone changes under the mutex, so that a waiter cannot find it false and then miss the
        // notification before it sleeps.
        const std::lock_guard lock(FMutex);
        FDone.store(true, std::memory_order_release);
    }
    FDoneChanged.notify_all();
}

void TOntologyHolder::Wait() const
{
    // Once the load is done, the acquire in Ready pairs with the release in Load, so FOntology and
    // FError can be read without the lock.
    if (Ready())
        return;
    const_cast<TOntologyHolder*>(this)->StartLoading();
    std::unique_lock lock(FMutex);
    FDoneChanged.wait(lock, [this] { return FDone.load(std::memory_order_relaxed); });
}

const TGeneOntology* TOntologyHolder::Ontology() const
{
    Wait();
    return FOntology.get();
}

QString TOntologyHolder::Error() const
{
    Wait();
    return QString::fromStdString(FError);
}

QString TOntologyHolder::UnavailableText() const
{
    return QStringLiteral("Gene Ontology annotation unavailable: ") + Error();
}

bool TOntologyHolder::Available(std::string& error) const
{
    Wait();
    if (FOntology)
        return FOntology->Available(error);
    error = FError;
    return false;
}

tInt32s TOntologyHolder::RecordsInTerm(std::uint32_t goNumber) const
{
    const TGeneOntology* ontology = Ontology();
    return ontology ? ontology->RecordsInTerm(goNumber) : tInt32s{};
}

tInt32s TOntologyHolder::RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const
{
    const TGeneOntology* ontology = Ontology();
    return ontology ? ontology->RecordsInTermsNamed(word, wordStart, wordEnd) : tInt32s{};
}

tInt32s TOntologyHolder::UnmappedRecords() const
{
    const TGeneOntology* ontology = Ontology();
    return ontology ? ontology->UnmappedRecords() : tInt32s{};
}
