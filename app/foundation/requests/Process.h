#pragma once
// A process runs one request once and resolves it; RequestProcessor<TRequest> starts
// processes and keeps each until it reports its end (and the main-thread queue ran once
// after that). Main thread only.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "engine/ThreadPool.h"
#include "foundation/requests/Request.h"

namespace Varnok {

template <class TRequest>
class Process {
 public:
  virtual ~Process() = default;
  engine::Delegate<void(Process*)> E_OnProcessFinished;

  virtual void Run(std::shared_ptr<TRequest> /*request*/) {}
  virtual void OnProcessFinished() {
    if (E_OnProcessFinished) E_OnProcessFinished(this);
  }

 protected:
  std::shared_ptr<TRequest> Request;
};

template <class TRequest>
class RequestProcessor {
 public:
  static RequestProcessor& Instance() {
    static RequestProcessor* instance = new RequestProcessor();  // lives until exit
    return *instance;
  }

  template <class TProcess>
  void RunProcessFromRequest(std::shared_ptr<TRequest> request) {
    auto process = std::make_shared<TProcess>();
    l_processes.push_back(process);
    process->E_OnProcessFinished += engine::Bind(this, &RequestProcessor::OnProcessFinished);
    process->Run(std::move(request));
  }

  std::vector<std::shared_ptr<Process<TRequest>>> l_processes;

 private:
  RequestProcessor() = default;
  void OnProcessFinished(Process<TRequest>* process) {
    auto it = std::find_if(l_processes.begin(), l_processes.end(), [process](auto& p) { return p.get() == process; });
    if (it == l_processes.end()) return;
    // The process is still inside its own call stack (and may go on after reporting its
    // end): its last reference goes when the main-thread queue next runs, not here.
    engine::MainThread::Post([keep = std::move(*it)] {});
    l_processes.erase(it);
  }
};

}  // namespace Varnok
