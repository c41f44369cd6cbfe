#pragma once

#include "data/DataSet.h"
#include "data/OntologySource.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

class TGeneOntology;

// The window's Gene Ontology annotation: read from the archive and mapped onto the records
// on a thread of its own, so that neither the first frame nor a keystroke waits for it.
// The searches reach it as their ontology source; a search that needs it before it is
// there waits for it. A damaged or absent archive leaves an error text instead.
class TOntologyHolder : public QObject, public TOntologySource
{
    Q_OBJECT

  public:
    // Borrows the records and the archive, which outlive it; the records must be loaded
    // before the load starts.
    TOntologyHolder(const TDataSets& records, std::span<const std::uint8_t> archive,
                    QObject* parent = nullptr);
    ~TOntologyHolder() override;

    // Starts the load on its thread; later calls do nothing.
    void StartLoading();
    // Whether the load has ended, well or not, without waiting for it.
    bool Ready() const { return FDone.load(std::memory_order_acquire); }
    // The annotation once loaded (waiting for it); nullptr when it is unavailable.
    const TGeneOntology* Ontology() const;
    // Why it is unavailable (waiting for the load): empty once it loaded.
    QString Error() const;
    // "Gene Ontology annotation unavailable: ..." for the parts that show it.
    QString UnavailableText() const;

    bool Available(std::string& error) const override;
    tInt32s RecordsInTerm(std::uint32_t goNumber) const override;
    tInt32s RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const override;
    tInt32s UnmappedRecords() const override;

  signals:
    // The load ended (the annotation is there or its error is known), on the holder's thread.
    void Loaded();

  private:
    void Load();
    // Starts the load where that has not happened, and waits for its end; any thread may.
    void Wait() const;

    const TDataSets& FRecords;
    std::span<const std::uint8_t> FArchive;
    // Written by the loading thread before FDone; read after it.
    std::unique_ptr<TGeneOntology> FOntology;
    std::string FError;
    std::atomic<bool> FDone{false};
    mutable std::mutex FMutex;
    mutable std::condition_variable FDoneChanged;
    std::thread FWorker;
    bool FStarted = false; // under FMutex
};
