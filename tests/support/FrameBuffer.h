#pragma once

#include <GL/glew.h>

namespace testsupport
{

// An off-screen frame buffer of its own size with depth and stencil, bound with a pixel
// projection while it lives: for drawings wider than the process's window. The window's
// viewport and projection come back when it goes.
class FrameBuffer
{
public:
    FrameBuffer(int width, int height)
    {
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glGenFramebuffers(1, &m_frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
        glGenRenderbuffers(2, m_renderBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_renderBuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_renderBuffers[1]);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~FrameBuffer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, m_renderBuffers);
        glDeleteFramebuffers(1, &m_frameBuffer);
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    bool IsComplete() const
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

private:
    GLuint m_frameBuffer = 0;
    GLuint m_renderBuffers[2] = {0, 0};
    GLint m_viewport[4] = {0, 0, 0, 0};
};

} // namespace testsupport
