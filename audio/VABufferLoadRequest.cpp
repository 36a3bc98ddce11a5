/*
 * Makes the autoreleased request that pairs a sound id with its file.
 */
#include "audio/VABufferLoadRequest.h"

VABufferLoadRequest* VABufferLoadRequest::request(int soundId, const std::string& filePath) {
    return newAutoreleased<VABufferLoadRequest>(soundId, filePath);
}
