#pragma once

#include <QString>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace corvanta::shell {

// Adds a script that runs in the top frame's main world before any of the
// page's own scripts, on every document the page loads.
inline void addDocumentStartScript(QWebEnginePage& page, const QString& name,
                                   const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page.scripts().insert(script);
}

}  // namespace corvanta::shell
