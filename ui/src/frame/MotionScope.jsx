import { LazyMotion, MotionConfig, domAnimation } from './motion.js';

// The animation library arrives with the screens that animate (never with the first screen):
// each of them runs inside this scope, which follows the system's reduced-motion setting.
export function MotionScope({ children }) {
  return (
    <MotionConfig reducedMotion="user">
      <LazyMotion features={domAnimation}>{children}</LazyMotion>
    </MotionConfig>
  );
}
