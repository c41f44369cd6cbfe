/*
 * Returns two fixed texts about the Gene Ontology annotation: a credit of one paragraph, and a
 * longer help text that ends with that same credit, so that sources and licences are worded in one
 * place.
 */
#include "app/OntologyTexts.h"

QString GeneOntologyCredit()
{
    return QStringLiteral(
        "The Gene Ontology annotation of human genes comes from Entrez Gene (2022-09-12) and the Gene "
        "Ontology (2022-07-01), through Debian's packages r-bioc-org.hs.eg.db and r-bioc-go.db 3.16.0 "
        "(Artistic-2.0). The Gene Ontology content is published by the GO Consortium under CC BY 4.0 "
        "(geneontology.org).");
}

QString GeneOntologyHelpText()
{
    // The limits quoted here, 5 to 500 records and 20 or more listed ones, are plain text, so a
    // change to them in the computation has to be repeated by hand. An example of the fold: k = 10
    // of n = 50 and K = 200 of N = 8000 give 0.2 / 0.025 = 8.
    return QStringLiteral(
               "Gene Ontology\r\n"
               "\r\n"
               "The program carries Gene Ontology annotations of human genes. A mouse record reaches a human "
               "gene by its first gene name in upper case: Actb is ACTB. Where no official symbol matches, "
               "an "
               "alias of exactly one gene does; otherwise the record has no human gene. This is an "
               "approximation by symbol, not an orthology table.\r\n"
               "\r\n"
               "The data panel shows the human gene of the selected record and its direct terms (biological "
               "process, molecular function, cellular component); a double click opens a term's page, the "
               "hint names its evidence codes.\r\n"
               "\r\n"
               "View \u2192 Groups lists, for the listed records, the terms of an ontology that hold 5 to "
               "500 "
               "records with a human gene: k listed records of n with a human gene, K of all N, the fold "
               "(k/n)/(K/N), the one-sided hypergeometric p and the Benjamini\u2013Hochberg q. Its page "
               "\"Measures by function\" shows each biological process with 20 or more listed records that "
               "have a value of the chosen measure: their median, the two-sided Mann\u2013Whitney U p "
               "against "
               "the other listed records, and q. A click on a term lists its records (go:0006099 in the "
               "search "
               "box); Ctrl+click adds the term to the search.\r\n"
               "\r\n") +
           GeneOntologyCredit();
}
