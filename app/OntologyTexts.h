#pragma once

#include <QString>

// Where the Gene Ontology annotation comes from and under which licences, for the About box.
QString GeneOntologyCredit();
// Help -> Gene Ontology: what the window shows of the annotation, how a record reaches a
// human gene, and the credit.
QString GeneOntologyHelpText();
