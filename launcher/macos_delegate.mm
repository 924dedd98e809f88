// Declares secure coding of restorable window state on the application
// delegate that Qt installs (Qt answers the last-window question itself
// through QGuiApplication::quitOnLastWindowClosed).

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

static BOOL ilvAnswerYes(id, SEL, NSApplication *)
{
    return YES;
}

void ilvDeclareSecureRestorableState()
{
    id delegate = [NSApp delegate];
    if (!delegate)
        return;
    const SEL question = @selector(applicationSupportsSecureRestorableState:);
    if ([delegate respondsToSelector:question])
        return;
    NSString *types = [NSString stringWithFormat:@"%s@:@", @encode(BOOL)];
    class_addMethod([delegate class], question, reinterpret_cast<IMP>(ilvAnswerYes), [types UTF8String]);
}
