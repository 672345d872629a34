// Abstract transport: the shape the loopback log sender implements.
#pragma once

#include <cstddef>

class CCommBase {
public:
    virtual ~CCommBase() = default;
    virtual int Init() = 0;
    virtual int Recv(char* buffer, int length) = 0;
    virtual int Send(const char* buffer, int length) = 0;
    virtual int Close() = 0;

protected:
    CCommBase() = default;
    CCommBase(const CCommBase&) = delete;
    CCommBase& operator=(const CCommBase&) = delete;
};
