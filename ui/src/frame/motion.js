// Screens animate through this module: `motion` here is the lightweight component set, whose
// animation features MotionScope provides (LazyMotion) to every screen loaded after the first.
// MotionConfig there follows the system's reduced-motion setting.
export { m as motion, LazyMotion, MotionConfig, domAnimation } from 'motion/react';

// Shared entrance animations: a card rises 20 px and fades in, each one 0.1 s after the last.
export function riseIn(index = 0, step = 0.1) {
  return {
    initial: { opacity: 0, y: 20 },
    animate: { opacity: 1, y: 0 },
    transition: { duration: 0.3, delay: index * step },
  };
}
