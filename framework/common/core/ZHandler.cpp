/*
 * Ties an object to one looper and sends its messages through that looper's queue. Joining goes
 * through AddHandler and leaving through RemoveHandler, which keep the looper's list and this
 * object's pointer in step. Posting and the application lookups depend on that pointer and do
 * nothing or answer null while it is null.
 */
#include "ZHandler.h"

#include <cstring>

#include "ZAppServices.h"
#include "ZException.h"
#include "ZLooper.h"
#include "ZMessage.h"

namespace tarvo {

ZHandler::ZHandler(ZLooper* looper) : ZObject("ZHandler"), looper(nullptr) { Attach(looper); }

ZHandler::ZHandler(const char* name, ZLooper* looper) : ZObject(name), looper(nullptr) { Attach(looper); }

ZHandler::ZHandler(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZObject(xml), looper(nullptr) {
  Attach(looper);
}

ZHandler::~ZHandler() {
  if (looper) looper->RemoveHandler(this);
  looper = nullptr;
}

void ZHandler::Attach(ZLooper* looper) {
  if (!looper) return;
  // Set before AddHandler, because that call runs OnHandlerAdded before it sets the pointer
  // itself.
  this->looper = looper;
  looper->AddHandler(this);
}

bool ZHandler::IsKindOf(const char* className) {
  return IsClassName(className, "ZHandlerClass") || ZObject::IsKindOf(className);
}

boost::shared_ptr<ZXMLElement> ZHandler::ExtractHeader() { ZTHROW(-2, "Implement ExtractHeader\n"); }

void ZHandler::ExtractBody(boost::shared_ptr<ZXMLElement>) {}

ZApp* ZHandler::GetApp() { return looper ? looper->GetApp() : nullptr; }

ZAppServices* ZHandler::GetAppServices() { return looper ? ZAppServices::OfSerial(looper->GetAppSerial()) : nullptr; }

ZLooper* ZHandler::GetAppLooper() {
  ZAppServices* services = GetAppServices();
  return services ? services->AsLooper() : nullptr;
}

void ZHandler::SetLooper(ZLooper* newLooper) {
  // Must come before the assignment: the old looper has to purge its records, which hold plain
  // pointers to this handler.
  if (looper) looper->RemoveHandler(this);
  looper = newLooper;
  if (newLooper) newLooper->AddHandler(this);
}

ZLooper* ZHandler::GetLooper() { return looper; }

void ZHandler::HandleZMessage(boost::shared_ptr<ZMessage>) {}

void ZHandler::PostMessage(boost::shared_ptr<ZMessage> message) {
  // The looper's status is ignored, so a refused message is lost silently.
  if (looper) looper->PostMessage(message, this);
}

void ZHandler::PostMessage(int what) { PostMessage(boost::shared_ptr<ZMessage>(new ZMessage(what))); }

}  // namespace tarvo
